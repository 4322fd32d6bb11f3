#pragma once
// The built-in pictures live in a static library; their registration must be pulled in once
// before the first one is loaded. Safe to call any number of times.
void InitQuelviResources();
