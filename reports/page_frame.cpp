#include "reports/page_frame.h"
