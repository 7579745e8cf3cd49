/*
 * Renders a scene into a QImage with no window. Initialize asks for a 3.3 core context with a
 * 24-bit depth buffer, opens an off-screen surface in the format actually obtained and sets up the
 * Renderer. After that, each Render makes the context current, draws into a framebuffer object of
 * the requested size and reads it back. The Impl owns the context, surface, framebuffer and
 * renderer together.
 */
#include "scene/gl/offscreen.h"

#include "scene/gl/renderer.h"

#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QSurfaceFormat>

namespace scene {

struct OffscreenRenderer::Impl {
    QOffscreenSurface surface;
    QOpenGLContext context;
    std::unique_ptr<QOpenGLFramebufferObject> fbo;
    Renderer renderer;
    bool ready = false;

    // GL objects can only be deleted while their context is current, so the renderer and
    // framebuffer are released here before the members go; if Initialize never succeeded there is
    // nothing to release.
    ~Impl()
    {
        if (ready && context.makeCurrent(&surface)) {
            renderer.Release();
            fbo.reset();
            context.doneCurrent();
        }
    }
};

OffscreenRenderer::OffscreenRenderer() : impl_(std::make_unique<Impl>()) {}
OffscreenRenderer::~OffscreenRenderer() = default;

bool OffscreenRenderer::Initialize(std::string* error)
{
    QSurfaceFormat format;
    format.setVersion(3, 3);
    format.setProfile(QSurfaceFormat::CoreProfile);
    format.setDepthBufferSize(24);
    impl_->context.setFormat(format);
    if (!impl_->context.create()) {
        if (error)
            *error = "No OpenGL 3.3 context can be created";
        return false;
    }
    impl_->surface.setFormat(impl_->context.format());
    impl_->surface.create();
    if (!impl_->context.makeCurrent(&impl_->surface)) {
        if (error)
            *error = "The OpenGL context cannot be made current";
        return false;
    }
    if (!impl_->renderer.Initialize(error))
        return false;
    impl_->ready = true;
    return true;
}

QImage OffscreenRenderer::Render(const Scene& scene, const Camera& camera, int width, int height)
{
    if (!impl_->ready || !impl_->context.makeCurrent(&impl_->surface))
        return {};
    if (!impl_->fbo || impl_->fbo->width() != width || impl_->fbo->height() != height) {
        QOpenGLFramebufferObjectFormat f;
        f.setAttachment(QOpenGLFramebufferObject::Depth);
        impl_->fbo = std::make_unique<QOpenGLFramebufferObject>(width, height, f);
    }
    impl_->fbo->bind();
    impl_->renderer.Render(scene, camera, width, height);
    // glFinish blocks until drawing has completed, so the read-back sees the whole frame.
    impl_->context.functions()->glFinish();
    QImage image = impl_->fbo->toImage();
    impl_->fbo->release();
    return image;
}

std::size_t OffscreenRenderer::LastBatchCubes() const { return impl_->renderer.LastFrame().batchCubes; }
std::size_t OffscreenRenderer::LastPointSprites() const { return impl_->renderer.LastFrame().batchPoints; }

} // namespace scene
