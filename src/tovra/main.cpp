#include "tovra/lib.hpp"

int main() { tovra::run(); }
