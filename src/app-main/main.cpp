#include "app/Kelvor4App.h"
#include "base/MemoryPolicy.h"

#include <csignal>

int main(int argc, char** argv)
{
    // A file-size limit (ulimit -f) would end the program without a word at the write that
    // crosses it; ignored, that write fails with EFBIG and the program's write errors say so.
    std::signal(SIGXFSZ, SIG_IGN);
    KeepFreedMemoryForReuse();
    Ckelvor4App app;
    return app.run(argc, argv);
}
