// Starts the program: picks the console and the devices and runs the driver.
#include <cstdio>

int main() {
    std::puts("                   ESTUVANE");
    return 0;
}
