#pragma once

#include <QFont>
#include <QPointF>
#include <QString>
#include <QTextLayout>

#include <memory>

class QPainter;

namespace pellora {

// A line of text in one font, shaped once when it is made and drawn as often as frames need it,
// with the same pixels as QPainter::drawText at the same baseline.
class ShapedLine
{
public:
    ShapedLine() = default;
    ShapedLine(const QString& text, const QFont& font);

    const QString& text() const { return text_; }
    double ascent() const { return ascent_; }
    // How far the line advances, as QFontMetricsF::horizontalAdvance measures the text.
    double advance() const { return advance_; }
    // Draws the line with its baseline starting at baseline, in the painter's pen.
    void draw(QPainter& painter, QPointF baseline) const;

private:
    QString text_;
    double ascent_ = 0;
    double advance_ = 0;
    // Unset for an empty line.
    std::unique_ptr<QTextLayout> layout_;
};

} // namespace pellora
