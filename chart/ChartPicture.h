#pragma once

#include <QString>

class ChartView;
class QIODevice;

// The forms the chart's picture is saved in, chosen by the file's extension: a Windows
// bitmap (also for any extension not listed), PNG, SVG and PDF.
enum class ChartPictureFormat { Bmp, Png, Svg, Pdf };

ChartPictureFormat chartPictureFormatFor(const QString& fileName);

// The save-picture dialog's file types; the bitmap comes first and is preselected.
QStringList chartPictureFilters();

// Draws the chart as on screen, at its current size, into the device in the given form
// (vector drawing for SVG and PDF). False when writing failed.
bool writeChartPicture(ChartView& chart, QIODevice* device, ChartPictureFormat format);
