#pragma once

// The program: its settings, its services, the 3-D rule table and every window,
// created once at start-up in a fixed order and destroyed only when the
// program object goes (after the event loop has ended).

#include "ca3d/rule_table.h"
#include "platform/services.h"
#include "shell/settings.h"

#include <QPointer>

#include <memory>
#include <string>

namespace ca2d {
class TVyreForm;
class TColorsForm;
class TEditorForm;
class TEditorPlacer;
} // namespace ca2d
namespace ca3d {
class Tavyre3dForm;
class TaUniversesForm;
class TVyreFilesForm;
} // namespace ca3d
namespace creatures {
class TGRFForm;
class TGSRShowForm;
class TTermitesForm;
class TAntsForm;
class TDXTorsoForm;
class TATreeForm;
} // namespace creatures
namespace flock3d {
class TAboutBoids;
class TAAABirdForm;
class TAAADemoForm;
class TFrenzyForm;
} // namespace flock3d
namespace flock25d {
class TBirdDXForm;
}

namespace shell {

class TVyreMainForm;

class VyreApp {
public:
    // `programDir` ends with a separator; the options file lives there.
    VyreApp(std::string programDir, platform::Services& services);
    ~VyreApp();
    VyreApp(const VyreApp&) = delete;
    VyreApp& operator=(const VyreApp&) = delete;

    // Creates the launcher (which loads the settings and shows the splash) and
    // then the other eighteen windows, hidden. Shows the launcher.
    void Start();

    Options options;
    platform::Services& services;
    std::unique_ptr<ca3d::TRuleTable> ruleTable;

    // One reference per window, valid from Start() until the program ends. A
    // window destroyed on closing (when AppClosing is set) reads as null here, so
    // it is never deleted twice.
    QPointer<TVyreMainForm> VyreMainForm;
    QPointer<ca2d::TVyreForm> VyreForm;
    QPointer<ca2d::TColorsForm> ColorsForm;
    QPointer<ca2d::TEditorForm> EditorForm;
    QPointer<ca2d::TEditorPlacer> EditorPlacer;
    QPointer<creatures::TGRFForm> GRFForm;
    QPointer<creatures::TGSRShowForm> GSRShowForm;
    QPointer<creatures::TTermitesForm> TermitesForm;
    QPointer<creatures::TAntsForm> AntsForm;
    QPointer<creatures::TDXTorsoForm> DXTorsoForm;
    QPointer<creatures::TATreeForm> ATreeForm;
    QPointer<flock3d::TAboutBoids> AboutBoids;
    QPointer<flock3d::TAAABirdForm> AAABirdForm;
    QPointer<flock3d::TAAADemoForm> AAADemoForm;
    QPointer<flock3d::TFrenzyForm> FrenzyForm;
    QPointer<flock25d::TBirdDXForm> BirdDXForm;
    QPointer<ca3d::Tavyre3dForm> avyre3dForm;
    QPointer<ca3d::TaUniversesForm> aUniversesForm;
    QPointer<ca3d::TVyreFilesForm> VyreFilesForm;

private:
    void DestroyWindows();
};

} // namespace shell
