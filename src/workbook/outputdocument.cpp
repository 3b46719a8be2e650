#include "outputdocument.h"
