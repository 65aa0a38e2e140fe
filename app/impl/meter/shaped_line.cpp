#include "app/impl/meter/shaped_line.h"

#include <QFontMetricsF>
#include <QPainter>

namespace pellora {

ShapedLine::ShapedLine(const QString& text, const QFont& font)
    : text_(text), ascent_(QFontMetricsF(font).ascent()), layout_(std::make_unique<QTextLayout>(text, font))
{
    layout_->setCacheEnabled(true);
    layout_->beginLayout();
    layout_->createLine();
    layout_->endLayout();
    advance_ = layout_->lineAt(0).horizontalAdvance();
}

void ShapedLine::draw(QPainter& painter, QPointF baseline) const
{
    if (!layout_)
        return;
    // The layout's one line has its baseline one line ascent below the layout's top.
    layout_->draw(&painter, baseline - QPointF(0, layout_->lineAt(0).ascent()));
}

} // namespace pellora
