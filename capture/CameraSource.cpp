#include "CameraSource.h"

int CountVideoDevices(CCameraSource& source) {
    return static_cast<int>(source.ListDevices().size());
}
