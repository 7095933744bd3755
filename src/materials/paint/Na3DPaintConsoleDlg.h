#pragma once

#include <QDialog>
#include <QPointer>
#include <set>

#include "materials/paint/Na3DPaintKernels.h"

class Na3DPaintHandler;
class Na3DPaintPaletteDlg;
class Na3DView;
class Na3DViewManager;
class NaChangeTextureAllCommand;
class NaChangeTextureCommand;
class NaCommandBase;
class NaOpenGLTexture;
class QCheckBox;
class QRadioButton;
class QSpinBox;
class QTimer;

// "三次元ペイント": the console of the 3D paint tool. It holds the pen (mode, width, blending),
// runs the strokes the handler forwards from the views (pen lines, spray bursts every 50 ms,
// colour picks) and files each stroke as one undoable step. While it lives the history is locked
// where the tool started and stays off until the tool's first step.
class Na3DPaintConsoleDlg : public QDialog {
    Q_OBJECT
public:
    Na3DPaintConsoleDlg(Na3DPaintHandler* handler, Na3DViewManager* manager, QWidget* parent);
    ~Na3DPaintConsoleDlg() override;

    // The settings carried from one use of the tool to the next.
    static int lastPenWidth;
    static int lastPaintMode;
    static bool lastShowPalette;

    int paintMode = 0;  // 0 pen, 1 spray, 2 pick colour
    Na3DPaintKernels kernels;

    // Reads the controls into the settings; false when an entry cannot be used.
    bool readControls();
    void setPaletteShown(bool shown);
    Na3DPaintPaletteDlg* palette() const { return m_palette; }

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

    QSpinBox* widthBox() const { return m_width; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    void paintTo(double u, double v, NaOpenGLTexture* texture);
    void finishStroke(bool finalSegment, const QPoint& point, Na3DView* view);
    void refreshViews(NaOpenGLTexture* texture);
    void sprayTick();
    bool pickColour(const QPoint& point, Na3DView* view, int button);

    Na3DPaintHandler* m_handler;
    QPointer<Na3DViewManager> m_manager;
    Na3DPaintPaletteDlg* m_palette = nullptr;
    QRadioButton* m_modes[3];
    QSpinBox* m_width;
    QCheckBox* m_mix;
    QCheckBox* m_showPalette;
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
