#pragma once

// The launcher: a strip of picture buttons, a menu bar and the hint bar. Each
// entry shows one (already created) simulation window. It owns start-up
// (settings, splash) and the orderly shutdown.

#include "platform/qt/form.h"

class QLabel;
class QToolButton;

namespace shell {

class VyreApp;
class TSplashScreen;

class TVyreMainForm : public platform::Form {
    Q_OBJECT
public:
    explicit TVyreMainForm(VyreApp& app);

    // The hint bar's caption.
    QString HintText() const;
    // The splash shown at creation (null once it has closed).
    TSplashScreen* Splash() const { return splash_; }

    // Handlers of the buttons and menu entries.
    void VyreBtnClick();
    void VyreEditorBtnClick();
    void VyreColorChoiceBtnClick();
    void TermitesBtnClick();
    void AntsBtnClick();
    void GRFBtnClick();
    void BirdsClick();
    void FishClick();
    void TorsoBtnClick();
    void ToolsBtnClick();
    void HelpBtnClick();
    void AboutBtnClick();
    void ExitBtnClick();
    void Vyre1Click();
    void Bird1Click();
    void Tools1Click();

    void ShowHint(const QString& hint);

protected:
    void showEvent(QShowEvent* event) override;
    void FormClose() override;

private:
    void FormCreate();
    void FormShow();
    void DisplaySplashScreen();
    void BuildButtons();
    void BuildMenu();
    QToolButton* AddButton(const char* name, int x, int width, const QString& hint, void (TVyreMainForm::*handler)());
    // Lets pending window messages (and so every running loop) go on.
    void Pump();

    VyreApp& app_;
    QLabel* VyreHints_ = nullptr;
    QWidget* toolPanel_ = nullptr;
    TSplashScreen* splash_ = nullptr;
    bool closing_ = false;
};

} // namespace shell
