#pragma once

// The on-screen scene viewer: a QOpenGLWidget that draws a Scene through one
// of its cameras, counts its frames, and lets its window draw over the
// picture (a pick rectangle, a text) after the scene.

#include "scene/gl/renderer.h"
#include "scene/scene.h"

#include <QElapsedTimer>
#include <QImage>
#include <QOpenGLWidget>

#include <functional>

namespace scene {

class Viewer : public QOpenGLWidget {
    Q_OBJECT
public:
    Viewer(Scene& scene, Camera& camera, QWidget* parent = nullptr);
    ~Viewer() override;

    Scene& GetScene() { return scene_; }
    Camera& GetCamera() { return *camera_; }
    void SetCamera(Camera& camera);

    // Runs after the scene is drawn, with a painter over the picture.
    std::function<void(class QPainter&)> postRender;

    // Frames drawn since the last reset, and their rate.
    int FrameCount() const { return frames_; }
    double FramesPerSecond() const;
    void ResetFrameCount();

    // The last frame as a picture (renders one if none was drawn yet).
    QImage Screenshot() { return grabFramebuffer(); }

    // Picking in widget coordinates.
    PickResult PickAt(double x, double y) const;
    int CountIn(double x0, double y0, double x1, double y1) const;

    // Empty when OpenGL came up; otherwise why the scene cannot be drawn.
    const std::string& GlError() const { return glError_; }
    const std::string& GlRenderer() const { return glRenderer_; }

signals:
    void FrameRendered();

protected:
    void initializeGL() override;
    void paintGL() override;

private:
    Scene& scene_;
    Camera* camera_;
    Renderer renderer_;
    int frames_ = 0;
    QElapsedTimer clock_;
    std::string glError_;
    std::string glRenderer_;
};

// The surface format every viewer asks for: OpenGL 3.3 core, depth 24.
void SetDefaultSurfaceFormat();

} // namespace scene
