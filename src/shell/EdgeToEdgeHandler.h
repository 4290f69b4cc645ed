#pragma once

// Edge-to-edge drawing only matters on phones; on the desktop there is nothing to set up. The
// start routine and some print screens still call it.
class EdgeToEdgeHandler
{
public:
    static void initialize();
};
