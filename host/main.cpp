/*
 * Forwards the arguments to applicationMain and exits with its status.
 */
#include "host/platform/application_main.h"

int main(int argc, char** argv)
{
    return pellora::host::applicationMain(argc, argv);
}
