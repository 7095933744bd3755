#pragma once

// An event raised by some object (null for the events of the mini views).
class NaEvent {
public:
    explicit NaEvent(void* source = nullptr) : m_source(source) {}
    virtual ~NaEvent() = default;
    virtual void* getSource() const { return m_source; }

private:
    void* m_source;
};

// One mouse message of a mini view for its tool: the window point (pixels, y downwards), the
// button the message is about (0 none, 1 left, 2 right) and the two button flags.
class NaMouseEvent : public NaEvent {
public:
    NaMouseEvent(int x, int y, int button, bool left, bool right)
        : m_x(x), m_y(y), m_button(button), m_left(left), m_right(right) {}

    virtual int getX() const { return m_x; }
    virtual void setX(int x) { m_x = x; }
    virtual int getY() const { return m_y; }
    virtual void setY(int y) { m_y = y; }
    virtual bool getLeftFlag() const { return m_left; }
    virtual void setLeftFlag(bool on) { m_left = on; }
    virtual bool getRightFlag() const { return m_right; }
    virtual void setRightFlag(bool on) { m_right = on; }
    virtual bool isLeftButton() const { return m_button == 1; }
    virtual bool isRightButton() const { return m_button == 2; }

private:
    int m_x, m_y, m_button;
    bool m_left, m_right;
};
