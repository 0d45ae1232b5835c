#include "app/Kvz_setup.h"

int main(int argc, char** argv) { return KvzSetup(argc, argv); }
