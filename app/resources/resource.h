// Resource ids of the main program, in sections by kind. Each id is written
// once here; code and the .rc files use the names.
#pragma once
