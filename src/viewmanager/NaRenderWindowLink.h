#pragma once

// What the views and the document files need of the render window, which lives above them: the
// size of the image it renders (the views letterbox their render range to it, and a document
// carries it). The render window registers itself with the view manager.
class NaRenderWindowLink {
public:
    virtual ~NaRenderWindowLink() = default;
    virtual void getRenderImageSize(int& width, int& height) const = 0;
    // The size a document brings when it is opened; a size outside 1..8000, the present size or
    // a running render leaves the image as it is.
    virtual void setRenderImageSize(int width, int height) = 0;
};
