#pragma once

#include <QImage>
#include <QOpenGLWidget>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "foundation/Na3DPoint.h"
#include "foundation/Na3DSegment.h"
#include "foundation/Na3DTMatrix.h"
#include "foundation/Na3DTriangle.h"
#include "view/NaOpenGLFrame.h"

class CTalvixDoc;
class Na3DViewFigureBase;
class Na3DView;
class Na3DViewHost;
class Na3DVDPlaneDrawObject;
class NaOpenGLFrame_DrawObject;
class NaOpenGLTexture;

// The per-view spot size of picking: the world length that 3 pixels cover at a world point.
class Get3DPointByMouse_oneFigure_GetSpotSize_Normal {
public:
    explicit Get3DPointByMouse_oneFigure_GetSpotSize_Normal(Na3DView* view) : m_view(view) {}
    virtual ~Get3DPointByMouse_oneFigure_GetSpotSize_Normal() = default;
    virtual double getSpotSize(const Na3DPoint& point);

protected:
    Na3DView* m_view;
};

// One 3D view window: owns its OpenGL frame and shows the document through it. Holds what differs
// from view to view: the view kind, its copy of the camera angles, the drawing plane, display and
// point-input options and the move and rotate constraints of mouse drags. Mouse buttons go to the
// current tool through the view manager; the middle button and the wheel navigate the camera.
//
// The members are public: the view manager's commands write them directly.
class Na3DView : public QOpenGLWidget {
    Q_OBJECT

public:
    // The six point-input settings as one record.
    struct InputOptions {
        bool pickOnFigures = true;
        int figurePointMode = 0;
        bool pickOnDrawingPlane = true;
        int drawingPlanePointMode = 0;
        bool pickAt3DCursor = false;
        int cursorPointMode = 0;
    };

    explicit Na3DView(Na3DViewHost* viewManager, QWidget* parent = nullptr);
    ~Na3DView() override;

    // The drawing mode later views start with: true into the window, false into a bitmap. A view
    // whose first initialisation fails inverts it for good.
    static bool drawsToWindow();
    static void setDrawsToWindow(bool on);
    // Whether window creation succeeded (the frame has a context).
    bool isCreated() const { return m_created; }

    // ---- drawing control ----
    void redraw();
    void abortDraw();
    void lockScene();
    void unlockScene();
    void updateCachedBitmap();
    void releaseCachedBitmap();
    void redrawToolObjects(const std::vector<NaOpenGLFrame_DrawObject*>& objects,
                           const std::vector<int>& elements);
    void redrawHighlight(const std::vector<NaOpenGLFrame_DrawObject*>& objects);
    void appendHighlight(const std::vector<NaOpenGLFrame_DrawObject*>& objects);
    void redrawMarkers();

    // ---- camera ----
    void getViewAngles(double& a0, double& a1, double& a2) const;
    void setViewAngles(double a0, double a1, double a2);
    void setViewAnglesNow(double a0, double a1, double a2);
    bool setPerspective(bool on, double angle);
    void setPerspectiveAngle(double angle);
    void getWorldToViewMatrix(Na3DTMatrix& m) const;
    void setScaleAndShift(double scale, double x, double y);
    void resetZoom();
    void setViewKind(int kind);
    // The move constraint of the plane a fixed view looks at (YZ 2, ZX 1, XY 0); -1 for the free
    // view.
    int ownPlaneMoveMode() const;
    void setTopView();
    void setSideView();
    void setFrontView();

    // ---- drawing plane, options and images ----
    void setPlaneXY();
    void setPlaneYZ();
    void setPlaneZX();
    Na3DTriangle& getActiveDrawingPlane();
    void setShowDrawingPlane(bool on);
    void setDrawTransparency(bool on);
    void setTextureChannel(int n);
    InputOptions getInputOptions() const;
    void setInputOptions(const InputOptions& options);
    void getEditLightDirection(double& elevation, double& azimuth) const;
    void setEditLightDirection(double elevation, double azimuth);
    Na3DPoint getEditLightVector() const;
    // The plane for the renderer: false when clipping is off.
    bool getClipPlane(double plane[4]) const;
    void setBackgroundImage(const NaBmp* image);
    void setSkyImage(const NaBmp* image);
    void setBackgroundImageOptions(bool interpolate, bool fit);
    // 3D paint: replaces the rectangle (x, y, w, h) of the texture's level 0 with blue-green-red
    // pixels when the bound texture has the image's size; with skip only the sizes are read.
    void updateTextureRegion(NaOpenGLTexture* texture, int x, int y, int w, int h,
                             const uint8_t* pixels, bool skip);

    // ---- overlays and picking ----
    uintptr_t addXorLine(const QPoint& p, const QPoint& q);
    uintptr_t addXorRectangle(const QPoint& p, const QPoint& q);
    bool pickFigures(std::vector<int>& names, int x, int y, unsigned w, unsigned h, bool sort);
    bool pickToolObjects(std::vector<int>& names, int x, int y, unsigned w, unsigned h, bool sort);
    bool pickVertexObjects(std::vector<int>& names, int x, int y, unsigned w, unsigned h,
                           bool sort);

    // ---- mouse navigation for tools ----
    void beginEndlessDrag();
    void endEndlessDrag();
    void updateCursor();
    // Files dropped on the view: the first replaces the document (after asking when it is
    // modified and holds figures), the others are merged; a failure ends the drop.
    void dropFiles(const std::vector<std::wstring>& paths);

    // ---- drag constraints ----
    void getMoveByMouse(Na3DPoint& displacement, int dx, int dy, const Na3DPoint& reference);
    bool moveAlongAxis(Na3DPoint& out, const Na3DPoint& axis, double dx, double dy,
                       const Na3DPoint& origin);
    void getRotationByMouse(double& dax, double& day, double& daz, int dx, int dy, double ax,
                            double ay, double az);

    // ---- picking the 3D point under the mouse ----
    bool Get3DPointByMouse(Na3DPoint& point, Na3DPoint& normal, int& figureIndex, int& element,
                           unsigned x, unsigned y);
    // The point under the mouse (client pixels) when only the point is wanted: false left of or
    // above the picture, or where no figure is.
    bool pointUnderMouse(const QPoint& mouse, Na3DPoint& point);
    bool Get3DPointByMouse_oneFigure(Na3DPoint& point, Na3DPoint& normal, int& element,
                                     Na3DViewFigureBase* figure, const Na3DSegment& ray,
                                     Get3DPointByMouse_oneFigure_GetSpotSize_Normal& spot);
    // The pick of one figure kind whose geometry the views do not know (polylines, meshes,
    // curves, surfaces, texts ...), with the arguments of Get3DPointByMouse_oneFigure. The figure
    // families register theirs at start-up; a registered picker replaces the built-in one.
    using FigurePicker =
        std::function<bool(Na3DView& view, Na3DPoint& point, Na3DPoint& normal, int& element,
                           Na3DViewFigureBase* figure, const Na3DSegment& ray,
                           Get3DPointByMouse_oneFigure_GetSpotSize_Normal& spot)>;
    static void registerFigurePicker(int type, FigurePicker picker);
    // The ray test of the polygonised metaball surface, which lives with the polygoniser above
    // the views: the (clipped) ray's origin and direction in; the ray parameter of the nearest
    // crossing and the surface normal out. The metaball family registers it at start-up.
    using SurfacePicker =
        std::function<bool(CTalvixDoc& document, const Na3DPoint& origin,
                           const Na3DPoint& direction, double& t, Na3DPoint& normal)>;
    static void registerSurfacePicker(SurfacePicker picker);
    // Appends the candidates whose characteristic points all project into the polygon.
    void selectFiguresInRegion(std::vector<int>& result, const std::vector<Na3DPoint>& polygon,
                               const std::vector<unsigned>& candidates);

    // Client size in pixels (the frame's viewport).
    int clientWidth() const;
    int clientHeight() const;

    // ---- members ----
    Na3DViewHost* viewManager;
    bool showTextures = false;
    bool drawTransparency = true;
    int textureChannel = 0;
    bool showMetaballShapes = true;
    bool frozen = false;
    QImage cachedImage;
    bool endlessDrag = false;
    int wrapCountX = 0, wrapCountY = 0;
    NaOpenGLFrame* frame;
    double azimuth = -45, roll = 0, elevation = -45;
    Na3DTriangle drawingPlane;
    Na3DTriangle displayedPlane;
    bool planeFacesScreen = false;
    Na3DVDPlaneDrawObject* planeDrawObject;
    bool showDrawingPlane = true;
    int clipMode = 0;
    bool fixViewpoint = false;
    // The editing light's angles in degrees; the constructor gives the frame the direction they
    // describe, so that what the angles say (and a document keeps) is the light in force. The
    // defaults give the frame's first light, from above the eye's upward side.
    double lightAzimuth = 90, lightElevation = -45;
    bool showRenderRange = false;
    uint32_t renderRangeColor = 0x0000FF;
    bool pickOnFigures = true;
    int figurePointMode = 0;
    bool pickOnDrawingPlane = true;
    int drawingPlanePointMode = 0;
    bool pickAt3DCursor = false;
    int cursorPointMode = 0;
    int moveMode = 0;
    Na3DPoint moveDirection;
    Na3DPoint movePivot;
    Na3DSegment moveAxis;
    double moveStep = 10.0;
    bool moveSnap = false;
    int rotateMode = 0;
    Na3DPoint rotateAxis;
    double rotateStep = 30.0;
    bool rotateSnap = false;
    int viewKind = 6;
    QCursor dragCursor;
    bool useDragCursor = false;
    bool synchronousDrawing = true;
    bool painting = false;
    bool middleDrag = false;
    int dragStartX = 0, dragStartY = 0;
    double savedElevation = 0, savedAzimuth = 0, savedShiftX = 0, savedShiftY = 0;
    double savedBox[6] = {0, 0, 0, 0, 0, 0};

protected:
    void initializeGL() override;
    void resizeGL(int w, int h) override;
    void paintGL() override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;
    void enterEvent(QEnterEvent* e) override;
    void dragEnterEvent(QDragEnterEvent* e) override;
    void dropEvent(QDropEvent* e) override;

private slots:
    void presentedImageChanged();
    void releaseFrame();

private:
    friend class Na3DViewTestAccess;

    // One paint, as the window's paint message does it. Exceptions are caught by the caller.
    void paintScene();
    void showPresentedImage();
    void updateDisplayedPlane();
    void updateClipPlane();
    void middleButtonDown(const QPoint& p);
    void handleMouseMove(const QPoint& message, Qt::KeyboardModifiers mods);
    void handleWheel(const QPoint& cursor, int delta, Qt::KeyboardModifiers mods);
    void updateCoordinateReadout(const QPoint& p);
    QPoint unwrapped(const QPoint& p) const;
    void getUserFrame(Na3DPoint& o, Na3DPoint& x, Na3DPoint& y, Na3DPoint& z) const;
    void vectorWorldToUCS(Na3DPoint& v) const;
    void vectorUCSToWorld(Na3DPoint& v) const;

    bool m_created = false;
    // Presents of the drawing thread and overlay changes waiting to be shown; a paint then shows
    // the presented image instead of drawing anew.
    int m_pendingShows = 0;
};
