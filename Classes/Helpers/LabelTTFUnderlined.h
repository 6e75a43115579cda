#pragma once

#include <string>

#include "engine/base/Geometry.h"
#include "engine/scene/Label.h"

namespace engine {
class DrawNode;
}

/// A TTF label that draws a line under itself, in its own colour and opacity (the log-in
/// screen's text links). The line is a draw node beside the label in the label's parent,
/// redrawn at the bottom edge of the label's box on every frame the label is drawn; it
/// follows the label's position, size, colour, opacity and visibility (not its scale or
/// rotation), and leaves the parent when the label leaves the scene.
class LabelTTFUnderlined : public engine::Label {
public:
    /// A label free to size itself; null when the font file does not exist or is refused.
    static LabelTTFUnderlined* create(const char* text, const char* fontFile, float fontSize);
    /// With fixed dimensions (points, each truncated to a whole number). The alignment is not
    /// applied: the label keeps its default alignment.
    static LabelTTFUnderlined* create(const char* text, const char* fontFile, float fontSize,
                                      const engine::Size& dimensions, engine::TextHAlignment hAlignment);
    static LabelTTFUnderlined* create(const char* text, const char* fontFile, float fontSize,
                                      const engine::Size& dimensions, engine::TextHAlignment hAlignment,
                                      engine::TextVAlignment vAlignment);

    ~LabelTTFUnderlined() override;

    /// Draws the label, then (re)draws the underline in the parent.
    void draw(engine::Renderer* renderer, const engine::AffineTransform& transform, uint32_t flags) override;
    /// Hides or shows the underline with the label.
    void setVisible(bool visible) override;
    /// Takes the underline out of the parent with the label.
    void onExit() override;

    /// The draw node of the line, or null before the first draw in a parent.
    engine::DrawNode* getUnderline() const { return _underline; }

protected:
    LabelTTFUnderlined() = default;

    bool initWithText(const char* text, const char* fontFile, float fontSize, const engine::Size& dimensions);
    void dropUnderline();

    engine::DrawNode* _underline = nullptr;
};
