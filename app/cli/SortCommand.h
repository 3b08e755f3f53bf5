#pragma once

// velor-cli sort FILE --nominal … : the parts of a record file sorted into tolerance bins.
int runSortCommand(int argc, char** argv);
