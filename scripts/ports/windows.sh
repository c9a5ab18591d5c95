#!/bin/sh
echo "the windows stage is not written yet" >&2
exit 1
