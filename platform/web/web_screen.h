// Between the web host's files: the raster as it stands posted to the page, at `moment` ("wait",
// "handed back", "closed"), when the graphics screen is open.
#pragma once

void web_present_raster(const char* moment);
