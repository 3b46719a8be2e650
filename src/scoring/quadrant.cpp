#include "quadrant.h"

quint32 quadrantOf(double, double, double, double)
{
    return 0;
}
