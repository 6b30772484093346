#pragma once
// The simulated parts' keys of section [Capture] in "Data/setup.ini" (simulated cameras only):
//   SimulatedDefects = SHARE      share of defective parts, 0 to 1 (e.g. 0.1 = one in ten);
//                                 default 0: every part is good
//   SimulatedDefectKinds = LIST   the kinds to seed, separated by commas or semicolons, from
//                                 plugged-recess, broken-pin, off-centre-recess, blemish,
//                                 damaged-thread, short, long, wrong-head-size,
//                                 missing-tail-point (case, blanks, '-' and '_' ignored);
//                                 default (empty): all nine, chosen at random
//   SimulatedPixelSize = MM       mm per pixel of the truth, above 0 up to 10; default 0.02
//   SimulatedSpread = SCALE       spread of the good parts' dimensions about the nominal
//                                 screw, 0 to 10: 1 = a production lot (SPartOptions), 0 =
//                                 every good part exactly nominal, only moved and turned (as
//                                 the simulated cameras always were); default 0
//   SimulatedPartSeconds = S      how long each part stays under the cameras, above 0 up to
//                                 3600; default 4
//   SimulatedRecess = SHAPE       cross, hexagon, square, star or slot for every part; default
//                                 (empty or "seed"): odd seeds a hexagon, even ones a cross
//   SimulatedRecessTurn = DEG     every recess turned DEG (-360..360) against its head;
//                                 "free": each at random over its shape's symmetry (cross 90,
//                                 hexagon 60 degrees, ...); "free 10" both; default 0
//   SimulatedHeadTurn = DEG       largest turn of a part in the head view, 0 to 6; default 6
//   SimulatedSideTurn = DEG       the same in the side view (0: the axis along x); default 6
//   SimulatedBlur = SIGMA         the lens's Gaussian blur in px, 0 to 5; default 0 (sharp)
//   SimulatedNoise = SIGMA        Gaussian sensor noise in grey levels, 0 to 50; default 0: the
//                                 cameras' small uniform noise (-5..5)
//   SimulatedLightGradient = G    light +-G (0 to 0.5) across the frame, in a direction drawn
//                                 per part; default 0 (even light)
//   SimulatedContrast = STEP      each part's step to its background drawn from STEP grey
//                                 levels (0 to 255) up to the nominal one (head rim 43,
//                                 silhouette 154); default 0: nominal
//   SimulatedTruth = FILE         optional: one JSON line per part is appended to FILE
// A value that is not understood counts as the default and is named in a line on the
// warnings stream; an unknown kind in the list is left out the same way.
#include "SimulatedPart.h"

#include <cstdio>
#include <string>

struct SSimulatedPartSetting {
    SPartOptions parts = NominalParts(); // defects, kinds (empty = all nine), pixel size, spread
    double dPartSeconds = 4.0;
    std::string strTruthFile; // empty = no truth file
};

SSimulatedPartSetting ReadSimulatedPartSetting(const std::string& setupPath,
                                               std::FILE* warnings = stderr);
