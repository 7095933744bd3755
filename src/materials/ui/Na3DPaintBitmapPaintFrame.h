#pragma once

#include <QMainWindow>
#include <QPoint>
#include <map>

class Na3DPaintConsoleDlg;
class NaChangeTextureAllCommand;
class NaChangeTextureCommand;
class NaOpenGLTexture;
class QAction;
class QAbstractScrollArea;
class QTimer;

// The 2D paint window of the 3D paint tool: one texture image flat, zoomed ("自動" fits it to
// the window) and scrollable, painted with the console's pen, spray and colour pick; its image
// loads from and saves to files and goes through the clipboard. Each change is one undoable
// step filed through the console. Closing the window only hides it.
//
// Coordinates: the client point (x, y) of the image area shows texture column
// floor(scrollX + (x - offsetX) / zoom) and screen row floor(scrollY + (y - offsetY) / zoom),
// rows counted from the top of the picture (image row = height - 1 - screen row).
class Na3DPaintBitmapPaintFrame : public QMainWindow {
    Q_OBJECT
public:
    // The menu commands.
    static constexpr unsigned kLoad = 33008, kSave = 33009, kCopy = 33010, kPaste = 33016;
    static constexpr unsigned kAutoZoom = 33020;
    static constexpr unsigned kZoom50 = 33011, kZoom100 = 33012, kZoom200 = 33013,
                              kZoom400 = 33014, kZoom800 = 33015;

    Na3DPaintBitmapPaintFrame(Na3DPaintConsoleDlg* console, NaOpenGLTexture* texture);
    ~Na3DPaintBitmapPaintFrame() override;

    // Shows a texture (also the same one again after its pixels or size changed): the zoom fits
    // it when "自動" is on, the scroll bars are rebuilt and the title is the texture's name.
    void setTexture(NaOpenGLTexture* texture);
    NaOpenGLTexture* texture() const { return m_texture; }
    // Repaints the client pixels that show image pixels x0..x1, y0..y1 (inclusive, rows from
    // the bottom of the image) at once.
    void invalidateTextureRect(int x0, int y0, int x1, int y1);
    // The tool ends: a stroke in progress is dropped unrecorded.
    void endStroke();

    // Runs a menu command as its menu item does.
    void runCommand(unsigned id);
    QAction* action(unsigned id) const;

    double zoom() const { return m_zoom; }
    bool autoZoom() const { return m_autoZoom; }
    int scrollX() const { return m_scrollX; }
    int scrollY() const { return m_scrollY; }
    int offsetX() const { return m_offsetX; }
    int offsetY() const { return m_offsetY; }
    // The widget the image is drawn on (mouse events go here).
    QWidget* canvas() const;
    QAbstractScrollArea* scrollArea() const;
    // Texture column and screen row under a client point of the canvas.
    QPoint texelAt(const QPoint& client) const;
    // The client point of the top left corner of a texel (screen row).
    QPoint clientOf(int column, int screenRow) const;

protected:
    void closeEvent(QCloseEvent* event) override;
    bool event(QEvent* event) override;

private:
    class Canvas;
    friend class Canvas;

    void buildMenus();
    void updateMenuState();
    // The zoom that fits the image into the client area with a pixel to spare.
    void fit();
    // Scroll ranges from the zoomed image, scroll position 0, centring offsets.
    void rebuildScrollBars();
    struct Bars {
        bool horizontal, vertical;
        int rangeX, rangeY;
    };
    Bars barsFor() const;
    void updateOffsets();
    void scrolled();
    void resized();

    void buttonDown(const QPoint& point, Qt::MouseButton button);
    void mouseMoved(const QPoint& point);
    void buttonUp(const QPoint& point, Qt::MouseButton button);
    void sprayTick();
    // The pen from the texel of (lastX, lastY) to that of `point` (client), as one segment.
    void penSegment(const QPoint& point, int button);
    void pickColour(const QPoint& point, int button);
    void updateCursor();

    void load();
    void save();
    void copy();
    void paste();
    // The texture takes a new image, as one step that keeps its name and attributes.
    void replaceImage(const class NaBmp& image);

    Na3DPaintConsoleDlg* m_console;
    NaOpenGLTexture* m_texture;
    int m_imageWidth = 0, m_imageHeight = 0;
    double m_zoom = 1.0;
    bool m_autoZoom = true;
    int m_scrollX = 0, m_scrollY = 0;
    int m_offsetX = 0, m_offsetY = 0;
    bool m_leftDown = false, m_rightDown = false;
    int m_lastX = 0, m_lastY = 0;  // relative to the image's corner
    NaChangeTextureCommand* m_pendingPen = nullptr;
    NaChangeTextureAllCommand* m_pendingSpray = nullptr;
    bool m_sprayed = false;
    int m_dabCounter = -1;
    Canvas* m_canvas;
    QTimer* m_sprayTimer;
    std::map<unsigned, QAction*> m_actions;
};
