/*
 * Builds the About window: a header with a drawn bird icon, the name and the version, a grid of
 * machine facts read once at creation, link pictures and a row of buttons. The free helpers turn
 * /proc/meminfo text into MemoryFacts and format kilobytes, the memory load and a major.minor
 * kernel release; both the constructor and SystemSummary go through them. The links and the "Vyre
 * pages" button go through OpenPages, which tries the shell service first and falls back to the
 * help service. System Information shows SystemSummary in an information dialog, and FormClose
 * saves the options.
 */
#include "shell/windows/about_boids.h"

#include "app/settings.h"
#include "platform/dialogs.h"

#include <QBoxLayout>
#include <QFile>
#include <QGridLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QSysInfo>

#include <algorithm>
#include <cctype>
#include <sstream>
#include <thread>

#ifndef VYRE_VERSION_MAJOR
// Used only when the build defines no VYRE_VERSION_MAJOR; the header label prints major.minor and
// the BuildInfo row prints all three.
#define VYRE_VERSION_MAJOR 0
#define VYRE_VERSION_MINOR 1
#define VYRE_VERSION_PATCH 0
#endif

namespace shell {

// Reads whitespace-separated key and number pairs, so "MemTotal: 16318412 kB\nMemAvailable:
// 8000000 kB" gives {16318412, 8000000}.
std::optional<MemoryFacts> ReadMemoryFacts(const std::string& meminfoText)
{
    MemoryFacts facts;
    std::istringstream in(meminfoText);
    std::string key;
    int64_t value = 0;
    std::string unit;
    bool total = false, available = false;
    // The loop ends at the first line whose second field is not a number, so keys after such a
    // line are never seen; a repeated key keeps its last value.
    while (in >> key >> value) {
        // Drops the unit ("kB") and the newline so the next read starts at the next key.
        std::getline(in, unit);
        if (key == "MemTotal:") {
            facts.totalKb = value;
            total = true;
        } else if (key == "MemAvailable:") {
            facts.availableKb = value;
            available = true;
        }
    }
    // An empty or unreadable text, or a zero total, gives no facts, and the callers then show
    // "unknown" or leave the memory line out.
    if (!total || facts.totalKb <= 0)
        return std::nullopt;
    // Without MemAvailable all memory counts as available, so the load shows "0 %".
    if (!available)
        facts.availableKb = facts.totalKb;
    return facts;
}

// Negative input is shown as 0 KB.
std::string FormatKilobytes(int64_t kb)
{
    // Built forwards rather than by inserting commas: g++ 12 at -O3 warns
    // (falsely) that std::string::insert may overlap.
    const std::string digits = std::to_string(kb < 0 ? 0 : kb);
    std::string grouped;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // A comma goes before each digit that has a multiple of three digits after it: for
        // "16318412" (8 digits) that is before index 2 and index 5, giving "16,318,412 KB".
        if (i > 0 && (digits.size() - i) % 3 == 0)
            grouped += ',';
        grouped += digits[i];
    }
    return grouped + " KB";
}

std::string FormatMemoryLoad(const MemoryFacts& facts)
{
    const int64_t used = facts.totalKb - facts.availableKb;
    // Adds half the total before dividing, which rounds to the nearest percent: total 1000,
    // available 554 gives used 446 and (44600 + 500) / 1000 = 45.
    const int64_t percent = facts.totalKb > 0 ? (used * 100 + facts.totalKb / 2) / facts.totalKb : 0;
    return std::to_string(percent) + " %";
}

// Scans the leading digits and dots and stops before the second dot: "6.1.0-18-amd64" stops at
// index 3 and gives "6.1", and "6" gives "6". A release that does not start with a digit or a dot
// is returned whole.
std::string MajorMinor(const std::string& release)
{
    std::size_t end = 0;
    int dots = 0;
    while (end < release.size() && (std::isdigit(static_cast<unsigned char>(release[end])) || release[end] == '.')) {
        if (release[end] == '.' && ++dots == 2)
            break;
        ++end;
    }
    return end ? release.substr(0, end) : release;
}

namespace {

// An unopenable file gives an empty string, which ReadMemoryFacts turns into no facts and the
// cpuinfo scan into "unknown".
std::string ReadText(const char* path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll().toStdString();
}

// Our own picture: a bird in flight on a sky disc.
QPixmap BirdPicture(int size)
{
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(0, 200, 230));
    p.setPen(Qt::NoPen);
    // The disc is inset two pixels on every side so its antialiased edge stays inside the pixmap.
    p.drawEllipse(2, 2, size - 4, size - 4);
    QPainterPath bird;
    // The shape is laid out on a 32-unit grid and scaled to the pixmap, so at size 48 the scale is
    // 1.5.
    const double s = size / 32.0;
    // The four curves trace the upper edges of both wings up to the body point (16, 16), then the
    // lower edges back through (16, 20), closing the outline that is filled in red.
    bird.moveTo(5 * s, 14 * s);
    bird.quadTo(11 * s, 9 * s, 16 * s, 16 * s);
    bird.quadTo(21 * s, 9 * s, 27 * s, 14 * s);
    bird.quadTo(21 * s, 12 * s, 16 * s, 20 * s);
    bird.quadTo(11 * s, 12 * s, 5 * s, 14 * s);
    p.setBrush(QColor(200, 20, 20));
    p.drawPath(bird);
    return pixmap;
}

// A label that calls its callback on a left mouse press; other buttons do nothing, and the press
// is not passed on to QLabel.
class LinkLabel : public QLabel {
public:
    LinkLabel(std::function<void()> open, QWidget* parent) : QLabel(parent), open_(std::move(open))
    {
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void mousePressEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton)
            open_();
    }

private:
    std::function<void()> open_;
};

} // namespace

// Every widget is parented to body, and setCentralWidget hands body to the form; the layouts nest
// inside column from top to bottom.
TAboutBoids::TAboutBoids(app::AppContext& context, platform::FormSpec spec)
    : Form(std::move(spec), context.services),
      context_(context)
{
    auto* body = new QWidget(this);
    auto* column = new QVBoxLayout(body);
    auto* head = new QHBoxLayout();
    auto* icon = new QLabel(body);
    icon->setObjectName("ProgramIcon");
    icon->setPixmap(BirdPicture(48));
    head->addWidget(icon);
    auto* names = new QVBoxLayout();
    auto* product = new QLabel("Vyre: artificial life, cellular automata and flocks", body);
    product->setObjectName("ProductName");
    QFont big = product->font();
    big.setBold(true);
    product->setFont(big);
    names->addWidget(product);
    auto* version = new QLabel(QString("Version %1.%2").arg(VYRE_VERSION_MAJOR).arg(VYRE_VERSION_MINOR), body);
    version->setObjectName("Version");
    names->addWidget(version);
    auto* comments = new QLabel("Boids after Reynolds: flocks that feed, dodge and flee a hunter.", body);
    comments->setObjectName("Comments");
    comments->setWordWrap(true);
    names->addWidget(comments);
    head->addLayout(names, 1);
    column->addLayout(head);

    // The facts of the machine, filled once when the window is created.
    auto* facts = new QGridLayout();
    // A missing or unreadable meminfo leaves both memory rows as "unknown".
    const auto memory = ReadMemoryFacts(ReadText("/proc/meminfo"));
    const std::string release = QSysInfo::kernelVersion().toStdString();
    struct Row {
        const char* caption;
        const char* name;
        QString text;
    };
    // Each row puts its caption in column 0 and a value label in column 1, and gives that value
    // label the row's object name; the last row has an empty caption.
    const Row rows[] = {
        {"Windows Memory :", "PhysMem",
         QString::fromStdString(memory ? FormatKilobytes(memory->totalKb) : std::string("unknown"))},
        {"Memory in Use:", "FreeRes",
         QString::fromStdString(memory ? FormatMemoryLoad(*memory) : std::string("unknown"))},
        {"Windows Version:", "WindowsVersion", QString::fromStdString(MajorMinor(release))},
        {"", "BuildInfo",
         QString::asprintf("%d.%d  (Build %d.%d)", VYRE_VERSION_MAJOR, VYRE_VERSION_MINOR, VYRE_VERSION_PATCH, 0)},
    };
    int r = 0;
    for (const Row& row : rows) {
        facts->addWidget(new QLabel(row.caption, body), r, 0);
        auto* value = new QLabel(row.text, body);
        value->setObjectName(row.name);
        facts->addWidget(value, r++, 1);
    }
    column->addLayout(facts);

    // The links open the program's own pages: in the default browser, or
    // in the help window where no browser could be started.
    auto* links = new QHBoxLayout();
    auto* link1 = new LinkLabel([this] { OpenPages("Plumex.hlp"); }, body);
    link1->setObjectName("LinkPicture1");
    link1->setPixmap(BirdPicture(32));
    auto* link2 = new LinkLabel([this] { OpenPages("Deruz.hlp"); }, body);
    link2->setObjectName("LinkPicture2");
    // Scaling x by -1 mirrors the picture, so the two link birds face each other.
    link2->setPixmap(BirdPicture(32).transformed(QTransform().scale(-1, 1)));
    auto* linkBtn = new QPushButton("Vyre pages", body);
    linkBtn->setObjectName("LinkBtn");
    // The button opens the same pages as the second picture.
    connect(linkBtn, &QPushButton::clicked, this, [this] { OpenPages("Deruz.hlp"); });
    links->addWidget(link1);
    links->addWidget(link2);
    links->addWidget(linkBtn);
    links->addStretch(1);
    column->addLayout(links);

    auto* buttons = new QHBoxLayout();
    auto* sysInfo = new QPushButton("System Information", body);
    sysInfo->setObjectName("SystemInformationBtn");
    connect(sysInfo, &QPushButton::clicked, this, [this] { SystemInformationBtnClick(); });
    auto* programInfo = new QPushButton("Program Information", body);
    programInfo->setObjectName("ProgramInformationBtn");
    auto* help = new QPushButton("Help", body);
    help->setObjectName("HelpBtn");
    connect(help, &QPushButton::clicked, this, [this] { OpenHelp(222); });
    auto* ok = new QPushButton("OK", body);
    ok->setObjectName("OKButton");
    // As the default button, OK is the one Enter presses.
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, [this] { close(); });
    buttons->addWidget(sysInfo);
    buttons->addWidget(programInfo);
    buttons->addStretch(1);
    buttons->addWidget(help);
    buttons->addWidget(ok);
    column->addLayout(buttons);
    setCentralWidget(body);
}

// The folder is the file name up to its last dot, lower-cased: "Deruz.hlp" gives ProgramDir +
// "help/deruz/index.html". A name with no dot is used whole.
void TAboutBoids::OpenPages(const std::string& helpFile)
{
    // "Plumex.hlp" has its pages in help/plumex/, as the help window reads them.
    std::string folder = helpFile.substr(0, helpFile.rfind('.'));
    std::transform(folder.begin(), folder.end(), folder.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    const std::string contents = context_.options.settings.ProgramDir + "help/" + folder + "/index.html";
    // Only when the shell service reports failure does the help window open the same file at
    // context 0.
    if (!services_.shell.open(contents, "", "", 1))
        services_.help.showContext(helpFile, 0);
}

// Gathers processor, memory, system and OpenGL facts into one line each; the memory line is left
// out when meminfo gives no facts.
std::string TAboutBoids::SystemSummary() const
{
    std::ostringstream out;
    std::string processor = "unknown";
    std::istringstream cpu(ReadText("/proc/cpuinfo"));
    for (std::string line; std::getline(cpu, line);)
        if (line.rfind("model name", 0) == 0) {
            // Keeps the text after the colon; if there is no colon, find gives npos, npos + 1
            // wraps to 0, and the whole line is kept.
            processor = line.substr(line.find(':') + 1);
            processor.erase(0, processor.find_first_not_of(' '));
            break;
        }
    // std::thread::hardware_concurrency returns 0 when the count cannot be determined, and that 0
    // is printed as is.
    out << "Processor: " << processor << " (" << std::thread::hardware_concurrency() << " cores)\n";
    if (const auto memory = ReadMemoryFacts(ReadText("/proc/meminfo")))
        out << "Memory: " << FormatKilobytes(memory->totalKb) << ", " << FormatKilobytes(memory->availableKb)
            << " available (" << FormatMemoryLoad(*memory) << " in use)\n";
    out << "System: " << QSysInfo::prettyProductName().toStdString() << ", kernel "
        << QSysInfo::kernelVersion().toStdString() << " (" << QSysInfo::currentCpuArchitecture().toStdString() << ")\n";
    std::string renderer = "not available";
    // A temporary context on an offscreen surface exists only to ask the driver for its renderer
    // and version strings; if either cannot be created or made current, "not available" stays.
    QOpenGLContext gl;
    QOffscreenSurface surface;
    if (gl.create()) {
        // The surface takes the context's format so that makeCurrent can bind the two.
        surface.setFormat(gl.format());
        surface.create();
        if (gl.makeCurrent(&surface)) {
            auto* f = gl.functions();
            // glGetString can return null, which is why both strings are checked before use.
            const auto* name = reinterpret_cast<const char*>(f->glGetString(GL_RENDERER));
            const auto* version = reinterpret_cast<const char*>(f->glGetString(GL_VERSION));
            renderer = std::string(name ? name : "unknown") + ", OpenGL " + (version ? version : "?");
            gl.doneCurrent();
        }
    }
    out << "OpenGL: " << renderer;
    return out.str();
}

void TAboutBoids::SystemInformationBtnClick()
{
    // The summary is built anew on every click, so it reflects the machine at that moment.
    services_.dialogs.show(platform::MessageKind::Information, SystemSummary());
}

// Closing the About window writes the current options to the file.
void TAboutBoids::FormClose() { app::SaveOptions(context_.options, services_.dialogs); }

} // namespace shell
