#pragma once

// The launcher: a strip of picture buttons, a menu bar and the hint bar. Each
// entry shows one (already created) simulation window. It owns start-up
// (settings, splash) and the orderly shutdown.

#include "platform/qt/form.h"

#include <functional>
#include <string>

class QLabel;
class QToolButton;

namespace app {
class AppContext;
class WindowTable;
} // namespace app

namespace shell {

class TSplashScreen;

class TVyreMainForm : public platform::Form {
    Q_OBJECT
public:
    // The launcher builds its buttons and menu from the window table; the
    // windows themselves are looked up when an entry is used.
    // Built by the window table (CreateAll), whose rows give its buttons and menu.
    TVyreMainForm(app::AppContext& context, platform::FormSpec spec);

    // The hint bar's caption.
    QString HintText() const;
    // The splash shown at creation (null once it has closed).
    TSplashScreen* Splash() const { return splash_; }

    // The launcher's own entries; every other entry shows its window.
    void FishClick();
    void ToolsBtnClick();
    void HelpBtnClick();
    void ExitBtnClick();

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
    QToolButton* AddButton(const std::string& name, int x, int width, const QString& hint,
                           std::function<void()> handler);
    void ShowWindow(const std::string& name);
    // Lets pending window messages (and so every running loop) go on.
    void Pump();

    app::AppContext& context_;
    // The program's window table (the context's).
    const app::WindowTable& windows_;
    QLabel* VyreHints_ = nullptr;
    QWidget* toolPanel_ = nullptr;
    TSplashScreen* splash_ = nullptr;
    bool closing_ = false;
};

} // namespace shell
