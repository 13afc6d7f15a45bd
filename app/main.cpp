#include "app/app.h"

// Arguments and environment are not read: there is nothing to configure.
int main() { return runApp(); }
