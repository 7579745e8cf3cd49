#pragma once

#include <QWidget>

class QTextBrowser;

namespace platform {

// The program's help viewer: one window showing one HTML page at a time.
class HelpWindow : public QWidget {
    Q_OBJECT
public:
    HelpWindow();
    void showPage(const QString& path);
    // No page for this context: says so instead of failing.
    void showMissing(int context);
    // The help folder itself is not there: says that, not "no page yet".
    void showMissingFolder(const QString& folder);
    QString currentText() const;

private:
    QTextBrowser* browser_;
};

} // namespace platform
