#pragma once

class CustomScrollView;

/// Observer of a scroll view's movements. Both bodies are empty by default; register with
/// `CustomScrollView::setDelegate`. The view does not own its observer.
class CustomScrollViewDelegate {
public:
    virtual ~CustomScrollViewDelegate() {}
    /// The content moved (a drag step, a coasting frame, an animated scroll, a relayout).
    virtual void scrollViewDidScroll(CustomScrollView* /*view*/) {}
    /// The zoom scale was asked to change (the scale itself stays within its range).
    virtual void scrollViewDidZoom(CustomScrollView* /*view*/) {}
};
