#include "app/Kelvor4App.h"
#include "base/MemoryPolicy.h"

int main(int argc, char** argv)
{
    KeepFreedMemoryForReuse();
    Ckelvor4App app;
    return app.run(argc, argv);
}
