#!/bin/sh
echo "the clang stage is not written yet" >&2
exit 1
