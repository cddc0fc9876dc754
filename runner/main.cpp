// The Zandel program: starts the application module.
#include "main.h"

int main(int argc, char** argv) { return zandel::appMain(argc, argv); }
