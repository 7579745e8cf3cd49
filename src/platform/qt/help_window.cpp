/*
 * Builds a top-level help window whose only content is a text browser filling it edge to edge. The
 * browser is filled in one of three ways: a local HTML file loaded by path, or a generated notice
 * for a topic with no page or for a missing help folder. currentText reads back the plain text
 * shown, whatever filled it.
 */
#include "platform/qt/help_window.h"

#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

namespace platform {

HelpWindow::HelpWindow() : QWidget(nullptr, Qt::Window), browser_(new QTextBrowser(this))
{
    setObjectName("HelpWindow");
    setWindowTitle("Vyre Help");
    browser_->setObjectName("HelpBrowser");
    browser_->setOpenLinks(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(browser_);
    resize(560, 480);
}

void HelpWindow::showPage(const QString& path) { browser_->setSource(QUrl::fromLocalFile(path)); }

void HelpWindow::showMissing(int context)
{
    browser_->setHtml(QStringLiteral("<h2>No help for this topic</h2>"
                                     "<p>There is no help page for topic %1 yet.</p>")
                          .arg(context));
}

void HelpWindow::showMissingFolder(const QString& folder)
{
    // The folder path is escaped because it is placed inside HTML; the topic number needs no
    // escaping.
    browser_->setHtml(QStringLiteral("<h2>No help for this topic</h2>"
                                     "<p>The help folder %1 is missing: the help pages were not installed "
                                     "with the program.</p>")
                          .arg(folder.toHtmlEscaped()));
}

QString HelpWindow::currentText() const { return browser_->toPlainText(); }

} // namespace platform
