/*
 * Implements the Qt side of each service: a throttled event pump, modal message, file and colour
 * dialogs, an HTML help viewer, opening files or starting programs, WAV playback, and the screen's
 * colour depth. The dialogs are parented to the active window and run with exec, so each call
 * returns only once the user has answered. QtServices holds one of each and builds a Services
 * bundle from them together with the caller's data-error sink.
 */
#include "platform/qt/qt_services.h"

#include "platform/qt/help_window.h"

#include <QApplication>
#include <QAudioDevice>
#include <QColorDialog>
#include <QDesktopServices>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QMediaDevices>
#include <QMessageBox>
#include <QProcess>
#include <QScreen>
#include <QSoundEffect>
#include <QTimer>
#include <QUrl>

namespace platform {

void QtPump::processPendingEvents()
{
    // next_ starts at the clock's epoch, so the first call always processes events.
    if (std::chrono::steady_clock::now() < next_)
        return;
    processPendingEventsNow();
}

void QtPump::processPendingEventsNow()
{
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    // The gap is measured from the end of processing, so a slow pass is not followed by another
    // straight away.
    next_ = std::chrono::steady_clock::now() + std::chrono::microseconds(MinGapUs);
}

QString qtFilter(const std::string& filter)
{
    const QStringList parts = qs(filter).split('|');
    QStringList filters;
    // Items are read in description/pattern pairs, and a trailing unpaired item is ignored. For
    // example, "Birds|*.brd;*.bd" gives "Birds (*.brd *.bd)".
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        const QString pattern = QString(parts[i + 1]).replace(';', ' ');
        const QString described = parts[i].trimmed();
        // A description that already ends in its own pattern keeps its text.
        const bool named = described.endsWith("(" + pattern + ")") || described.endsWith("(" + parts[i + 1] + ")");
        filters << (named ? parts[i] : parts[i] + " (" + pattern + ")");
    }
    // A filter with no complete pair is passed on whole.
    if (filters.isEmpty() && !filter.empty())
        filters << qs(filter);
    return filters.join(";;");
}

namespace {

QString startPath(const FileRequest& request)
{
    if (request.name.empty())
        return qs(request.folder);
    // With no folder, the name alone is the start path.
    return qs(request.folder).isEmpty() ? qs(request.name) : QDir(qs(request.folder)).filePath(qs(request.name));
}

} // namespace

Answer QtDialogs::message(const MessageRequest& request)
{
    QMessageBox box(QApplication::activeWindow());
    box.setWindowTitle(QApplication::applicationName());
    box.setText(qs(request.text));
    switch (request.kind) {
    case MessageKind::Information: box.setIcon(QMessageBox::Information); break;
    case MessageKind::Confirmation:
        box.setIcon(QMessageBox::Question);
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        break;
    case MessageKind::Warning: box.setIcon(QMessageBox::Warning); break;
    case MessageKind::Error: box.setIcon(QMessageBox::Critical); break;
    case MessageKind::Plain: break;
    }
    if (request.position) {
        box.move(request.position->first, request.position->second);
        // QMessageBox centres itself on show; put it back where it was asked to be.
        const QPoint at(request.position->first, request.position->second);
        // This runs from the dialog's own event loop, after the box has shown and centred itself.
        QTimer::singleShot(0, &box, [&box, at] { box.move(at); });
    }
    const int result = box.exec();
    switch (result) {
    case QMessageBox::Yes: return Answer::Yes;
    case QMessageBox::No: return Answer::No;
    case QMessageBox::Cancel: return Answer::Cancel;
    // Any other result, such as OK or closing the box, counts as Ok.
    default: return Answer::Ok;
    }
}

bool QtDialogs::question(const std::string& text)
{
    return QMessageBox::question(QApplication::activeWindow(), QApplication::applicationName(), qs(text),
                                 QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

std::optional<std::string> QtDialogs::openFile(const FileRequest& request)
{
    // Without extra places the static dialog is enough; with them a QFileDialog object is needed,
    // and it is made non-native because the added sidebar places are meant for Qt's own dialog.
    if (request.places.empty()) {
        const QString path = QFileDialog::getOpenFileName(QApplication::activeWindow(), qs(request.title),
                                                          startPath(request), qtFilter(request.filter));
        if (path.isEmpty())
            return std::nullopt;
        return path.toStdString();
    }
    // The further folders go into the side bar, after the usual places.
    QFileDialog dialog(QApplication::activeWindow(), qs(request.title), startPath(request), qtFilter(request.filter));
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    QList<QUrl> places = dialog.sidebarUrls();
    for (const std::string& place : request.places)
        places << QUrl::fromLocalFile(qs(place));
    dialog.setSidebarUrls(places);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().first().toStdString();
}

std::optional<std::string> QtDialogs::saveFile(const FileRequest& request)
{
    QFileDialog dialog(QApplication::activeWindow(), qs(request.title), startPath(request), qtFilter(request.filter));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // The suffix is added when the user types a name without one.
    dialog.setDefaultSuffix(qs(request.defaultExtension));
    if (!request.name.empty())
        dialog.selectFile(qs(request.name));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().first().toStdString();
}

std::optional<uint32_t> QtDialogs::chooseColour(uint32_t initial, bool full)
{
    // The full chooser also offers the custom colour area; the basic one only
    // the swatches and the picker.
    QColorDialog dialog(toQColor(initial), QApplication::activeWindow());
    dialog.setOption(QColorDialog::DontUseNativeDialog, !full);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return fromQColor(dialog.selectedColor());
}

// window_ is null if the window was already deleted; otherwise the window is deleted here, as it
// was created without a parent.
QtHelp::~QtHelp() { delete window_.data(); }

QString QtHelp::pageFor(const std::string& helpFile, int context) const
{
    // completeBaseName drops only the last suffix, so "Vyre.HLP" becomes "vyre". programDir_ is
    // joined without a separator, so it must end with one.
    QString name = QFileInfo(qs(helpFile)).completeBaseName().toLower();
    const QDir folder(qs(programDir_) + "help/" + name);
    const QString page =
        folder.filePath(context == 0 ? QStringLiteral("index.html") : QString::number(context) + ".html");
    return QFileInfo::exists(page) ? page : QString();
}

void QtHelp::showContext(const std::string& helpFile, int context)
{
    // The window is created on first use and reused afterwards.
    if (!window_)
        window_ = new HelpWindow();
    const QString page = pageFor(helpFile, context);
    const QString folder = qs(programDir_) + "help/" + QFileInfo(qs(helpFile)).completeBaseName().toLower();
    // A missing folder and a missing page in a present folder get different notices.
    if (page.isEmpty() && !QFileInfo(folder).isDir())
        window_->showMissingFolder(folder);
    else if (page.isEmpty())
        window_->showMissing(context);
    else
        window_->showPage(page);
    window_->show();
    window_->raise();
}

bool QtShell::open(const std::string& file, const std::string& parameters, const std::string& folder, int)
{
    // Never through a shell command line: a program starts with its arguments
    // as a list, anything else opens with the desktop's default program.
    const QFileInfo info(qs(file));
    // An executable regular file is started detached, with the parameters split into arguments and
    // folder as its working directory.
    if (info.isExecutable() && info.isFile()) {
        return QProcess::startDetached(info.absoluteFilePath(), QProcess::splitCommand(qs(parameters)), qs(folder));
    }
    QString path = qs(file);
    // A relative document path is taken relative to folder.
    if (!folder.empty() && QFileInfo(path).isRelative())
        path = QDir(qs(folder)).filePath(path);
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

bool QtSound::available() { return !QMediaDevices::audioOutputs().isEmpty(); }

bool QtSound::play(const std::string& wavPath)
{
    if (!available() || !QFileInfo::exists(qs(wavPath)))
        return false;
    QSoundEffect effect;
    effect.setSource(QUrl::fromLocalFile(qs(wavPath)));
    QEventLoop loop;
    QObject::connect(&effect, &QSoundEffect::playingChanged, &loop, [&] {
        if (!effect.isPlaying())
            loop.quit();
    });
    QObject::connect(&effect, &QSoundEffect::statusChanged, &loop, [&] {
        if (effect.status() == QSoundEffect::Error)
            loop.quit();
        else if (effect.status() == QSoundEffect::Ready)
            effect.play();
    });
    // A source that is already Ready may never report statusChanged, so it is played here.
    if (effect.status() == QSoundEffect::Ready)
        effect.play();
    // Never wait forever on a device that does not answer.
    QTimer::singleShot(10 * 60 * 1000, &loop, &QEventLoop::quit);
    loop.exec();
    return effect.status() != QSoundEffect::Error;
}

int QtScreen::colourDepth()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    // 24 is the answer when there is no primary screen.
    return screen ? screen->depth() : 24;
}

QtServices::QtServices(const std::string& programDir) : help(programDir) {}

Services QtServices::services(DataErrorSink& dataErrors)
{
    return Services{pump, random, clock, dialogs, dataErrors, help, shell, sound, screen};
}

} // namespace platform
