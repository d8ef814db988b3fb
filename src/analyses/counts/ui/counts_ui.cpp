#include "app/ui/tform1.h"

void TForm1::countsInit() {}
