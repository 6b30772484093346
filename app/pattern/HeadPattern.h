#pragma once
// The taught head pattern: a grey template of the screw head cut from the CCD1 image, stored as
// "HdPat.mod" in the product folder. Thin operations over the imaging library's pattern models;
// a model is named by its imaging identifier held in a `long`, 0 for none. The settings hold the
// pattern as a value (SHeadPattern); the teach page makes a model only to save one.
//
// GUI thread only. Bad input never crashes: a 0 model, an empty
// path, a region outside the image or a corrupt model file leave the model at 0 or unchanged.
#include "HeadPatternValue.h"

#include <string>

class QImage;

// What SavePattern sets on the model besides its template.
struct PatternParams {
    double m_dScore = 0.0;  // acceptance score 0..100; outside values are clamped
    bool m_bOption = false; // search over rotations
    double m_dOption1 = 0;  // rotation range each way, degrees (0..180, clamped)
    double m_dOption2 = 0;  // not passed on
};

// Releases the model *model holds, if any, and restores the file into it. A missing or
// corrupt file leaves *model at 0.
void RestorePattern(const std::string& path, long* model);

// A new model from the region of the image buffer (taken as grey); 0 when the region is not
// inside the image or is smaller than 2 x 2. The caller releases it.
long TeachPattern(long image, long left, long top, long width, long height);

// Sets the model up from the parameters and writes it to the path; the file is replaced
// atomically, so a failed write keeps the model saved before. Nothing is written when the
// model is 0 or the path is empty. False when nothing was written.
bool SavePattern(const long* model, const PatternParams& params, const std::string& path);

struct PatternQuery {
    double score = -1.0; // -1.0 when there is no model
    double width = 0;
    double height = 0;
};
// Score, width and height of the model; without a model the score is -1.0 and the size 0.
PatternQuery QueryPattern(const long* model);

// The model's template on white, at the zoom (1 full size, -2 half, -3 a third ...); a null
// image without a model.
QImage PatternImage(const long* model, int zoom);

// Reads "HdPat.mod" of the product folder into *pattern when the folder holds it; otherwise the
// pattern read before stays. A corrupt file leaves no pattern (an empty value).
void LoadHeadPattern(const std::string& productFolder, SHeadPattern* pattern);
// Score, width and height of the pattern; without one the score is -1.0 and the size 0.
PatternQuery QueryPattern(const SHeadPattern& pattern);
// The pattern's template at the zoom, as PatternImage of its model; a null image without one.
QImage PatternImage(const SHeadPattern& pattern, int zoom);

// Frees the model and sets *model to 0; nothing when it is 0.
void ReleasePattern(long* model);
