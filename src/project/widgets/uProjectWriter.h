#pragma once
// The order of a whole project file: the general settings, the ports in list order, then per
// sheet its "QVSHEET" section followed by its instruments (sub-elements are saved by their
// owners).
class TFileLoad;

void WriteProject(TFileLoad &loader);
