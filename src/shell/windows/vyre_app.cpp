#include "shell/windows/vyre_app.h"

#include "ca2d/windows/colors_form.h"
#include "ca2d/windows/editor_form.h"
#include "ca2d/windows/editor_placer.h"
#include "ca2d/windows/vyre_form.h"
#include "ca3d/windows/universes_form.h"
#include "ca3d/windows/vyre3d_form.h"
#include "ca3d/windows/vyre_files_form.h"
#include "creatures/windows/ants_form.h"
#include "creatures/windows/grf_form.h"
#include "creatures/windows/gsr_show_form.h"
#include "creatures/windows/termites_form.h"
#include "creatures/windows/torso_form.h"
#include "creatures/windows/tree_form.h"
#include "flock25d/windows/bird_dx_form.h"
#include "flock3d/windows/about_boids.h"
#include "flock3d/windows/bird_form.h"
#include "flock3d/windows/demo_form.h"
#include "flock3d/windows/frenzy_form.h"
#include "shell/windows/vyre_main_form.h"

namespace shell {

VyreApp::VyreApp(std::string programDir, platform::Services& services) : services(services)
{
    options.settings.ProgramDir = std::move(programDir);
}

VyreApp::~VyreApp()
{
    DestroyWindows();
}

void VyreApp::Start()
{
    // The launcher first: its creation loads the settings every later window
    // takes its position from.
    VyreMainForm = new TVyreMainForm(*this);
    VyreForm = new ca2d::TVyreForm(options, services);
    ColorsForm = new ca2d::TColorsForm(options, services);
    EditorForm = new ca2d::TEditorForm(options, services);
    EditorPlacer = new ca2d::TEditorPlacer(options, services);
    GRFForm = new creatures::TGRFForm(options, services);
    GSRShowForm = new creatures::TGSRShowForm(options, services);
    TermitesForm = new creatures::TTermitesForm(options, services);
    AntsForm = new creatures::TAntsForm(options, services);
    DXTorsoForm = new creatures::TDXTorsoForm(options, services);
    ATreeForm = new creatures::TATreeForm(options, services);
    AboutBoids = new flock3d::TAboutBoids(options, services);
    AAABirdForm = new flock3d::TAAABirdForm(options, services);
    AAADemoForm = new flock3d::TAAADemoForm(options, services);
    FrenzyForm = new flock3d::TFrenzyForm(options, services);
    BirdDXForm = new flock25d::TBirdDXForm(options, services);
    avyre3dForm = new ca3d::Tavyre3dForm(options, services);
    aUniversesForm = new ca3d::TaUniversesForm(options, services);
    VyreFilesForm = new ca3d::TVyreFilesForm(options, services);
    VyreMainForm->show();
}

void VyreApp::DestroyWindows()
{
    // Reverse order of creation; nothing runs any more when this happens.
    delete VyreFilesForm;
    delete aUniversesForm;
    delete avyre3dForm;
    delete BirdDXForm;
    delete FrenzyForm;
    delete AAADemoForm;
    delete AAABirdForm;
    delete AboutBoids;
    delete ATreeForm;
    delete DXTorsoForm;
    delete AntsForm;
    delete TermitesForm;
    delete GSRShowForm;
    delete GRFForm;
    delete EditorPlacer;
    delete EditorForm;
    delete ColorsForm;
    delete VyreForm;
    delete VyreMainForm;
    VyreMainForm = nullptr;
}

} // namespace shell
