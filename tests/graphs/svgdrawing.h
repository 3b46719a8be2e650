#pragma once

// Paints through a graph's drawing routine into an SVG generator and reads the drawing back, so
// that tests can check what was drawn where.

#include <QBuffer>
#include <QPainter>
#include <QRegularExpression>
#include <QStack>
#include <QStringList>
#include <QSvgGenerator>
#include <QXmlStreamReader>

#include <functional>

struct SvgText
{
    QString text;
    int x = 0;
    int y = 0;
    QString fill;
    QString fillOpacity;
    QString fontFamily;
    QString fontSize;
    QString transform;
};

struct SvgShape
{
    QString kind; // "path", "rect", "circle", "ellipse" or "image"
    QXmlStreamAttributes attributes;
    QString stroke;
    QString strokeWidth;
    QString fill;
    QString transform;

    QString attribute(const char *name) const { return attributes.value(QLatin1String(name)).toString(); }
};

struct SvgDrawing
{
    QByteArray svg;
    bool wellFormed = false;
    QString parseError;
    QXmlStreamAttributes root;
    QString title;
    QList<SvgText> texts;
    QList<SvgShape> shapes;

    QList<SvgShape> shapesOf(const QString &kind) const
    {
        QList<SvgShape> found;
        for (const SvgShape &shape : shapes)
            if (shape.kind == kind)
                found.append(shape);
        return found;
    }

    // Paths drawn with the given stroke width; the graph's series are the only ones of width 2.
    QList<SvgShape> pathsOfWidth(const QString &width) const
    {
        QList<SvgShape> found;
        for (const SvgShape &shape : shapesOf(QStringLiteral("path")))
            if (shape.strokeWidth == width)
                found.append(shape);
        return found;
    }

    QList<SvgText> textsNamed(const QString &text) const
    {
        QList<SvgText> found;
        for (const SvgText &t : texts)
            if (t.text == text)
                found.append(t);
        return found;
    }

    bool hasText(const QString &text, int x, int y) const
    {
        for (const SvgText &t : texts)
            if (t.text == text && t.x == x && t.y == y)
                return true;
        return false;
    }

    // Every coordinate attribute whose value carries a NaN or an infinity, as "element@name=value".
    QStringList nonFiniteCoordinates() const
    {
        static const QRegularExpression bad(QStringLiteral("nan|inf"),
                                            QRegularExpression::CaseInsensitiveOption);
        static const QStringList names{"x", "y", "cx", "cy", "r", "rx", "ry", "width", "height",
                                       "d", "transform", "points", "x1", "y1", "x2", "y2"};
        QStringList found;
        QXmlStreamReader reader(svg);
        while (!reader.atEnd()) {
            if (reader.readNext() != QXmlStreamReader::StartElement)
                continue;
            for (const QXmlStreamAttribute &a : reader.attributes()) {
                if (names.contains(a.name().toString()) && a.value().toString().contains(bad))
                    found << reader.name().toString() + QLatin1Char('@') + a.name().toString()
                            + QLatin1Char('=') + a.value().toString();
            }
        }
        return found;
    }
};

inline SvgDrawing readSvg(const QByteArray &svg)
{
    SvgDrawing drawing;
    drawing.svg = svg;
    struct Group
    {
        QString stroke, strokeWidth, fill, fillOpacity, transform, fontFamily, fontSize;
    };
    QStack<Group> groups;
    groups.push(Group());
    QXmlStreamReader reader(svg);
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (token == QXmlStreamReader::EndElement) {
            if (reader.name() == QLatin1String("g") && groups.size() > 1)
                groups.pop();
            continue;
        }
        if (token != QXmlStreamReader::StartElement)
            continue;
        const QXmlStreamAttributes a = reader.attributes();
        const QString name = reader.name().toString();
        auto inherit = [&a](const char *key, const QString &outer) {
            return a.hasAttribute(QLatin1String(key)) ? a.value(QLatin1String(key)).toString() : outer;
        };
        const Group &outer = groups.top();
        if (name == QLatin1String("svg")) {
            drawing.root = a;
        } else if (name == QLatin1String("title")) {
            drawing.title = reader.readElementText();
        } else if (name == QLatin1String("g")) {
            Group group;
            group.stroke = inherit("stroke", outer.stroke);
            group.strokeWidth = inherit("stroke-width", outer.strokeWidth);
            group.fill = inherit("fill", outer.fill);
            group.fillOpacity = inherit("fill-opacity", outer.fillOpacity);
            group.transform = inherit("transform", outer.transform);
            group.fontFamily = inherit("font-family", outer.fontFamily);
            group.fontSize = inherit("font-size", outer.fontSize);
            groups.push(group);
        } else if (name == QLatin1String("text")) {
            SvgText text;
            text.x = a.value(QLatin1String("x")).toInt();
            text.y = a.value(QLatin1String("y")).toInt();
            text.fill = inherit("fill", outer.fill);
            text.fillOpacity = inherit("fill-opacity", outer.fillOpacity);
            text.fontFamily = inherit("font-family", outer.fontFamily);
            text.fontSize = inherit("font-size", outer.fontSize);
            text.transform = outer.transform;
            text.text = reader.readElementText();
            drawing.texts.append(text);
        } else if (name == QLatin1String("path") || name == QLatin1String("rect")
                   || name == QLatin1String("circle") || name == QLatin1String("ellipse")
                   || name == QLatin1String("image")) {
            SvgShape shape;
            shape.kind = name;
            shape.attributes = a;
            shape.stroke = inherit("stroke", outer.stroke);
            shape.strokeWidth = inherit("stroke-width", outer.strokeWidth);
            shape.fill = inherit("fill", outer.fill);
            shape.transform = outer.transform;
            drawing.shapes.append(shape);
        }
    }
    drawing.wellFormed = !reader.hasError();
    drawing.parseError = reader.errorString();
    return drawing;
}

// The font the graph tests draw with: nine pixels, the size of Qt 6's default nine points on the
// generator's 72 dots an inch (Qt 5's default is larger), so that the texts the graphs lay out by
// their size stand where the tests expect them under both.
inline QFont graphTestFont()
{
    QFont font;
    font.setPixelSize(9);
    return font;
}

// Runs draw with a painter on an SVG generator of the given size and reads the result back.
inline SvgDrawing paintSvg(const std::function<void(QPainter *)> &draw, const QSize &size)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QSvgGenerator generator;
    generator.setOutputDevice(&buffer);
    generator.setSize(size);
    generator.setViewBox(QRect(QPoint(0, 0), size));
    QPainter painter(&generator);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setFont(graphTestFont());
    draw(&painter);
    painter.end();
    return readSvg(buffer.data());
}

// The drawing's texts as "text@x,y", for readable failure messages.
inline QString describeTexts(const SvgDrawing &drawing)
{
    QStringList all;
    for (const SvgText &t : drawing.texts)
        all << QStringLiteral("%1@%2,%3").arg(t.text).arg(t.x).arg(t.y);
    return all.join(QLatin1String("; "));
}
