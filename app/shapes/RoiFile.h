#pragma once
// The product's regions of interest in "ROI.ini": the head camera's two circles and rectangle
// (section "Cammera_1", centre and size, written "%.f") and the thread cameras' rectangles
// (sections "Cammera_2" and "Cammera_3", four edges, written "%d"). Missing keys give the
// defaults; out-of-range values are corrected (see each function). Writes replace the file
// atomically and keep its other keys.
#include "ImageRect.h"

#include <string>

class CProductSettings;
class CShape;
class CShapeList;

// "ROI.ini" in the current product's folder (the folder is created when missing).
std::string RoiFilePath(const CProductSettings& settings);

// Appends "C0", "C1" (circles, kind SHAPE_ARC, 0..360, the width as radius) and "R0" (a
// rectangle) in colour 249, rotation handle on. Sizes <= 0 become 10, centres <= 0 become 1;
// a value that is not a finite number takes the key's default.
void LoadShapes(const std::string& path, CShapeList& shapes);
// Writes width, height, centre x and y of the first three shapes ("%.f"). False when the file
// could not be written.
bool SaveShapes(const std::string& path, const CShapeList& shapes);

// The rectangle of camera 2 or 3 (defaults 100, 100, 380, 380), with every edge kept inside
// the image: left and top of 0 or less become 1, right and bottom beyond the image become its
// last column or row; edges past the other side are held at the image's border as well.
ImageRect LoadRoi(const std::string& path, int cameraNo, int imageWidth, int imageHeight);
bool SaveRoi(const std::string& path, int cameraNo, const ImageRect& rect);

// Bounding rectangle of a shape's centre and size: left = int(x - w / 2), top = int(y - h / 2),
// right = left + int(w), bottom = top + int(h) (truncated toward zero).
ImageRect GetShapeRect(const CShape& shape);
