#pragma once

#include "app/context.h"
#include "platform/colour.h"
#include "platform/qt/colour_panel.h"
#include "platform/qt/form.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSlider;

namespace flock3d {

// "Frenzy": builds the flock list (bird files that fly together), loads and
// saves it as ".fnz", and edits and saves the hunter's file "hunter.hk". The
// list lives in the application context, where both flock windows read it.
class TFrenzyForm : public platform::Form {
    Q_OBJECT
public:
    TFrenzyForm(app::AppContext& context, platform::FormSpec spec);

    // Handlers, named as the program names them.
    void FrenzyAddBtnClick();
    void FrenzyDeletebirdBtnClick();
    void ClearBtnClick();
    void FrenzyLoadBtnClick();
    void FrenzySaveBtnClick();
    void HelpBtnClick();
    void BirdsSizeTBChange();
    void BirdsSpeedTBChange();
    void BirdsColorPanelClick();
    void HunterTextureBtnClick();
    void HunterBtnClick();

    // The folder the file browser shows.
    void ShowFolder(const std::string& folder);

protected:
    void showEvent(class QShowEvent* event) override;

private:
    void SyncList(); // list box -> the shared flock list
    void ShowList(); // the shared flock list -> list box
    std::string ProgramDir() const;
    void Message(const std::string& text);

    app::AppContext& context_;
    std::string folder_;

    QListWidget* FrenzyLB = nullptr;
    QComboBox* DriveComboBox1 = nullptr;
    QListWidget* DirectoryListBox1 = nullptr;
    QListWidget* FileListBox1 = nullptr;
    QLineEdit* FrenzyNameEdit = nullptr;
    QSlider* BirdsSizeTB = nullptr;
    QSlider* BirdsSpeedTB = nullptr;
    QLabel* SizeLabel = nullptr;
    QLabel* SpeedLabel = nullptr;
    platform::ColourPanel* BirdsColorPanel = nullptr;
    platform::ColourPanel* WingColorPanel = nullptr;
    QLineEdit* HunterTexEdit = nullptr;
};

} // namespace flock3d
