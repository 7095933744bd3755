#pragma once

#include <QPoint>

class QWidget;

// A drag of a pane that goes on without limit: when the pointer comes within a margin of a
// screen edge it is moved to the opposite edge and a wrap counter remembers the jump, so that
// the corrected points keep growing. Where the pointer cannot be moved (some window systems
// refuse) nothing wraps and the drag goes on up to the screen's edge.
class NaEndlessDrag {
public:
    // `low`: a coordinate below it wraps to size - `farLanding`; above size - 2 wraps to 3.
    NaEndlessDrag(int low, int farLanding) : m_low(low), m_far(farLanding) {}

    void begin() {
        m_on = true;
        m_wrapX = m_wrapY = 0;
    }
    void end() { m_on = false; }
    bool isOn() const { return m_on; }

    // The widget point corrected by the jumps made so far.
    QPoint corrected(const QWidget* widget, const QPoint& raw) const;
    // After a move was handled: wraps the pointer when `raw` (a point of `widget`) is near an
    // edge of its screen.
    void wrap(const QWidget* widget, const QPoint& raw);

    int wrapX() const { return m_wrapX; }
    int wrapY() const { return m_wrapY; }

private:
    int m_low, m_far;
    bool m_on = false;
    int m_wrapX = 0, m_wrapY = 0;
};
