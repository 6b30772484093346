// Stays alive until it is killed. Tests copy it under chosen names to have processes whose
// executable file names they control.
#include <unistd.h>

int main() {
    for (;;)
        pause();
}
