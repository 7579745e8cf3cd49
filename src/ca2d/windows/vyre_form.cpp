#include "ca2d/windows/vyre_form.h"

namespace ca2d {

TVyreForm::TVyreForm(shell::Options& options, platform::Services& services)
    : Form(platform::FormSpec{"Cellular Vyre", &options.settings.Left(shell::FormId::VyreForm),
                                   &options.settings.Top(shell::FormId::VyreForm), 1000, "Deruz.hlp",
                              &options.settings.AppClosing},
           services)
{
    setObjectName("TVyreForm");
    setCentralWidget(platform::MakePlaceholderBody(
        "The 2-D cellular automaton: Conway's rule in four grid sizes, three edge modes, colouring and the alien rules.\n\nThis window is still being built.", this));
}

} // namespace ca2d

namespace ca2d {

void TVyreForm::ReallyClose()
{
    StopRequest = true;
    Form::ReallyClose();
}

} // namespace ca2d
