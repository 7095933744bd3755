#pragma once

#include <QDialog>
#include <QPointer>
#include <set>
#include <vector>

#include "materials/paint/Na3DPaintKernels.h"
#include "materials/paint/Na3DPaintPicker.h"

class CTalvixDoc;
class Na3DPaintBitmapPaintFrame;
class Na3DPaintHandler;
class Na3DPaintPaletteDlg;
class Na3DPaintTextureTableDlg;
class Na3DView;
class Na3DViewManager;
class NaChangeTextureAllCommand;
class NaChangeTextureCommand;
class NaCommandBase;
class NaDlgExpandButton;
class NaOpenGLTexture;
class QCheckBox;
class QLineEdit;
class QRadioButton;
class QSpinBox;
class QTimer;
class QWidget;

// "三次元ペイント": the console of the 3D paint tool. It holds the pen (mode, width, blending),
// runs the strokes the handler forwards from the views (pen lines, spray bursts every 50 ms,
// colour picks), owns the texture table, the 2D paint window and the palette, pushes changed
// pixels to the views and files each stroke as one undoable step. While it lives the history is
// locked where the tool started and stays off until the tool's first step.
class Na3DPaintConsoleDlg : public QDialog {
    Q_OBJECT
public:
    Na3DPaintConsoleDlg(Na3DPaintHandler* handler, Na3DViewManager* manager, QWidget* parent);
    ~Na3DPaintConsoleDlg() override;

    // The settings carried from one use of the tool to the next.
    static int lastPenWidth;
    static int lastPaintMode;
    static bool lastShowTextureTable;
    static bool lastShowPaintFrame;
    static bool lastShowPalette;
    static bool lastExpanded;

    int paintMode = 0;  // 0 pen, 1 spray, 2 pick colour
    Na3DPaintKernels kernels;
    // The information area (">>"): the texture and pixel under the mouse.
    bool expanded = false;
    QString textureNameText, pixelText;

    // Reads the controls into the settings; false when an entry cannot be used.
    bool readControls();
    void setTextureTableShown(bool shown);
    void setPaintFrameShown(bool shown);
    void setPaletteShown(bool shown);
    void setExpanded(bool on);
    Na3DPaintPaletteDlg* palette() const { return m_palette; }
    Na3DPaintTextureTableDlg* textureTable() const { return m_table; }
    Na3DPaintBitmapPaintFrame* paintFrame() const { return m_frame; }
    Na3DViewManager* manager() const;
    CTalvixDoc* document() const;

    // Mouse events of the views (button 1 left, 0 right).
    void onButtonDown(const QPoint& point, Na3DView* view, int button);
    void onButtonUp(const QPoint& point, Na3DView* view, int button);
    void onMouseMove(const QPoint& point, Na3DView* view);
    void onCaptureLost();

    // The tool ends: an unfinished stroke is dropped, the history is unlocked and switched on,
    // the settings are kept for the next console and the handler is forgotten.
    void release();

    // Files a step: the first one switches the history on.
    void addCommand(NaCommandBase* command);
    // Files a pen stroke when it recorded anything, else deletes it.
    void addTextureCommand(NaChangeTextureCommand* command);

    // The texture table's choice: the paint window shows the document's texture at `index`.
    void showTextureInFrame(int index);
    // After an undo or redo: the paint window shows its texture again.
    void refreshPaintFrame();

    // Pushes changed pixels (x0..x1, y0..y1, inclusive, image rows from the bottom, not
    // reduced into the image) to the views and redraws what shows them.
    void refreshTextureArea(int x0, int y0, int x1, int y1, NaOpenGLTexture* texture);
    // The same with the draw elements already found: the rectangle's pixels, reduced into the
    // image, go to the views' copies of the texture; a rectangle that wraps round an edge of the
    // image (where a spray may have put dots on the other side) makes the views upload the
    // texture whole instead.
    void refreshTextureRect(int x1, int y1, int x0, int y0, NaOpenGLTexture* texture,
                            const std::vector<Na3DPaintPicker::DrawElement>& elements);

    QSpinBox* widthBox() const { return m_width; }
    QCheckBox* textureTableBox() const { return m_showTable; }
    QCheckBox* paintFrameBox() const { return m_showFrame; }
    QCheckBox* paletteBox() const { return m_showPalette; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void accept() override;
    void reject() override;
    bool event(QEvent* event) override;

private:
    void paintTo(double u, double v, NaOpenGLTexture* texture);
    void finishStroke(bool finalSegment, const QPoint& point, Na3DView* view);
    void sprayTick();
    bool pickColour(const QPoint& point, Na3DView* view, int button);
    void showModeControls();
    void showInformation(const Na3DPaintPicker::Hit* hit);
    // The paint window repaints pixels of the texture when it shows it.
    void invalidateFrame(NaOpenGLTexture* texture, int x0, int y0, int x1, int y1);

    Na3DPaintHandler* m_handler;
    QPointer<Na3DViewManager> m_manager;
    Na3DPaintPaletteDlg* m_palette = nullptr;
    Na3DPaintTextureTableDlg* m_table = nullptr;
    Na3DPaintBitmapPaintFrame* m_frame = nullptr;
    QRadioButton* m_modes[3];
    QWidget* m_penControls;
    QSpinBox* m_width;
    QCheckBox* m_mix;
    QCheckBox* m_showTable;
    QCheckBox* m_showFrame;
    QCheckBox* m_showPalette;
    NaDlgExpandButton* m_expand;
    QWidget* m_information;
    QLineEdit* m_textureName;
    QLineEdit* m_pixel;
    QTimer* m_sprayTimer;

    bool m_idle = true;
    int m_strokeButton = 1;
    NaOpenGLTexture* m_strokeTexture = nullptr;
    double m_strokeU = 0, m_strokeV = 0;
    NaChangeTextureCommand* m_penCommand = nullptr;
    NaChangeTextureAllCommand* m_sprayCommand = nullptr;
    std::set<NaOpenGLTexture*> m_sprayTextures;
    bool m_historyOff = true;
    bool m_ending = false;
};

// Keys pressed in the tool's own windows reach the main window's shortcuts (undo, redo, view
// commands) as long as no numeric field has the keyboard focus. True when a shortcut took it.
bool naRelayToMainShortcuts(QEvent* event);
