/*
 * Sets up an OpenGL 3.3 core surface, hands each paint to the Renderer at device-pixel size, then
 * paints an error text or the postRender overlay over the picture with QPainter. The Renderer's
 * GPU objects are released with the context current, either when the context announces its end or
 * in the destructor, whichever comes first. Frame counts and the clock give the rate, and picking
 * works in logical widget pixels.
 */
#include "scene/gl/viewer.h"

#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QPainter>
#include <QSurfaceFormat>

namespace scene {

// Only contexts created after this call take the format; unlike the constructor's format it also
// asks for an 8-bit stencil buffer.
void SetDefaultSurfaceFormat()
{
    QSurfaceFormat format;
    format.setVersion(3, 3);
    format.setProfile(QSurfaceFormat::CoreProfile);
    format.setDepthBufferSize(24);
    format.setStencilBufferSize(8);
    QSurfaceFormat::setDefaultFormat(format);
}

Viewer::Viewer(Scene& scene, Camera& camera, QWidget* parent) : QOpenGLWidget(parent), scene_(scene), camera_(&camera)
{
    QSurfaceFormat format;
    format.setVersion(3, 3);
    format.setProfile(QSurfaceFormat::CoreProfile);
    format.setDepthBufferSize(24);
    setFormat(format);
    clock_.start();
}

Viewer::~Viewer()
{
    // The base class destroys the context after this body has run, and the
    // context then says it is about to go: by then this object is gone, so
    // the release below is the last one and the connection must not fire.
    if (context())
        disconnect(context(), &QOpenGLContext::aboutToBeDestroyed, this, nullptr);
    if (context()) {
        makeCurrent();
        renderer_.Release();
        doneCurrent();
    }
}

void Viewer::SetCamera(Camera& camera)
{
    camera_ = &camera;
    update();
}

void Viewer::initializeGL()
{
    std::string error;
    // An empty log still leaves a non-empty error, so paintGL shows the message.
    if (!renderer_.Initialize(&error))
        glError_ = error.empty() ? "OpenGL 3.3 is not available" : error;
    if (auto* f = context() ? context()->functions() : nullptr) {
        const auto* name = reinterpret_cast<const char*>(f->glGetString(GL_RENDERER));
        const auto* version = reinterpret_cast<const char*>(f->glGetString(GL_VERSION));
        glRenderer_ = std::string(name ? name : "unknown") + " (OpenGL " + (version ? version : "?") + ")";
    }
    // Release needs this context current because the Renderer's buffers, arrays and programs
    // belong to it.
    connect(context(), &QOpenGLContext::aboutToBeDestroyed, this, [this] {
        makeCurrent();
        renderer_.Release();
        doneCurrent();
    });
}

void Viewer::paintGL()
{
    const qreal ratio = devicePixelRatioF();
    // Device pixels: an 800 by 600 widget at ratio 1.5 renders into 1200 by 900.
    renderer_.Render(scene_, *camera_, int(width() * ratio), int(height() * ratio));
    // A painter is opened only when there is an error text or an overlay to draw.
    if (!glError_.empty() || postRender) {
        QPainter painter(this);
        if (!glError_.empty()) {
            painter.fillRect(rect(), Qt::darkGray);
            painter.setPen(Qt::white);
            painter.drawText(rect(), Qt::AlignCenter | Qt::TextWordWrap,
                             QString::fromStdString("The 3-D scene cannot be drawn:\n" + glError_));
        }
        if (postRender)
            postRender(painter);
    }
    ++frames_;
    emit FrameRendered();
}

double Viewer::FramesPerSecond() const
{
    const double seconds = clock_.elapsed() / 1000.0;
    // No elapsed milliseconds gives 0 instead of dividing by zero; 120 frames in 2000 ms gives 60.
    return seconds > 0 ? frames_ / seconds : 0;
}

void Viewer::ResetFrameCount()
{
    frames_ = 0;
    clock_.restart();
}

PickResult Viewer::PickAt(double x, double y) const
{
    // Logical pixels, not device pixels; the size is at least 1 so Pick never gets a zero width or
    // height.
    return Pick(scene_, *camera_, x, y, std::max(width(), 1), std::max(height(), 1));
}

int Viewer::CountIn(double x0, double y0, double x1, double y1) const
{
    return CountInRectangle(scene_, *camera_, x0, y0, x1, y1, std::max(width(), 1), std::max(height(), 1));
}

} // namespace scene
