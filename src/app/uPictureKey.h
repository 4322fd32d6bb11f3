#pragma once
// Pictures of the custom buttons carry a transparent colour: pixels of exactly that colour are
// left out when the picture is drawn.
#include <QImage>
#include <cstdint>

// A copy of picture in which every pixel of colour key ($00BBGGRR) is fully transparent.
QImage KeyedPicture(const QImage &picture, uint32_t key);
