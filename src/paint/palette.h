#pragma once

#include <QString>
#include <QStringList>

// The 63 colour names shared by all value graphs, built on first use.
const QStringList &graphPalette();
// Colour name of the patient at position index of a value graph; the palette wraps after 63.
QString graphColourName(int index);
