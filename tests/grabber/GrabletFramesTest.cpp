#include "GrabletFixture.h"
