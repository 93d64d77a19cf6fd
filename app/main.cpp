// The administration program: logs in to a database of the system and
// opens the main window on it. Presets and data files are read from the data
// folder (platform::os::DataFolder), wherever the program is started.
#include "app/OvmProgram.h"

int main(int argc, char** argv)
{
    return orv::app::OvmMain(argc, argv);
}
