#include "app/Kelvor4App.h"

int main(int argc, char** argv)
{
    Ckelvor4App app;
    return app.run(argc, argv);
}
